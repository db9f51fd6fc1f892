#include "keyboard/key_names.h"

#include <cstring>

// In the order that lookups rely on: by code the first row wins, so BKSP,
// TAB, ENTER and ESCAPE come before C_H, C_I, C_M and C_[.
const KeyName key_names[KEY_NAME_ROWS + 1] = {
    {"BKSP", 8},      {"ENTER", 13},   {"ESCAPE", 27},   {"TAB", 9},

    {"A_'", 296},     {"A_,", 307},    {"A_-", 386},     {"A_.", 308},      {"A_/", 309},
    {"A_0", 385},     {"A_1", 376},    {"A_2", 377},     {"A_3", 378},      {"A_4", 379},
    {"A_5", 380},     {"A_6", 381},    {"A_7", 382},     {"A_8", 383},      {"A_9", 384},
    {"A_;", 295},     {"A_=", 387},    {"A_[", 282},     {"A_\\", 299},     {"A_]", 283},
    {"A_`", 297},

    {"A_A", 286},     {"A_B", 304},    {"A_BKSP", 270},  {"A_C", 302},      {"A_D", 288},
    {"A_DEL", 419},   {"A_DOWN", 416}, {"A_E", 274},     {"A_END", 415},    {"A_ENTER", 284},
    {"A_ESC", 257},   {"A_F", 289},    {"A_F1", 360},    {"A_F11", 395},    {"A_F12", 396},
    {"A_F2", 361},    {"A_F3", 362},   {"A_F4", 363},    {"A_F5", 364},     {"A_F6", 365},
    {"A_F7", 366},    {"A_F8", 367},   {"A_F9", 368},    {"A_F10", 369},

    {"A_G", 290},     {"A_H", 291},    {"A_HOME", 407},  {"A_I", 279},      {"A_INS", 418},
    {"A_J", 292},     {"A_K", 293},    {"A_L", 294},     {"A_LEFT", 411},   {"A_M", 306},
    {"A_N", 305},     {"A_O", 280},    {"A_P", 281},     {"A_PGDN", 417},   {"A_PGUP", 409},
    {"A_Q", 272},     {"A_R", 275},    {"A_RIGHT", 413}, {"A_S", 287},      {"A_T", 276},
    {"A_TAB", 421},   {"A_U", 278},    {"A_UP", 408},    {"A_V", 303},      {"A_W", 273},
    {"A_X", 301},     {"A_Y", 277},    {"A_Z", 300},

    {"C_@", 259},     {"C_[", 27},     {"C_\\", 28},     {"C_]", 29},       {"C_^", 30},
    {"C__", 31},

    {"C_A", 1},       {"C_B", 2},      {"C_C", 3},       {"C_D", 4},        {"C_E", 5},
    {"C_END", 373},   {"C_F", 6},      {"C_F1", 350},    {"C_F10", 359},    {"C_F11", 393},
    {"C_F12", 394},   {"C_F2", 351},   {"C_F3", 352},    {"C_F4", 353},     {"C_F5", 354},
    {"C_F6", 355},    {"C_F7", 356},   {"C_F8", 357},    {"C_F9", 358},     {"C_G", 7},
    {"C_H", 8},       {"C_I", 9},      {"C_J", 10},      {"C_K", 11},       {"C_L", 12},
    {"C_LEFT", 371},  {"C_M", 13},     {"C_N", 14},      {"C_O", 15},       {"C_P", 16},
    {"C_PGDN", 374},  {"C_PGUP", 388}, {"C_PRTSC", 370}, {"C_Q", 17},       {"C_R", 18},
    {"C_RIGHT", 372}, {"C_S", 19},     {"C_T", 20},      {"C_TAB", 404},    {"C_U", 21},
    {"C_V", 22},      {"C_W", 23},     {"C_X", 24},      {"C_Y", 25},       {"C_Z", 26},

    {"C_HOME", 375},  {"C_UP", 397},   {"C_DOWN", 401},  {"C_INSERT", 402}, {"C_DEL", 403},

    {"DEL", 339},     {"DOWN", 336},   {"END", 335},     {"F1", 315},       {"F10", 324},
    {"F11", 389},     {"F12", 390},    {"F2", 316},      {"F3", 317},       {"F4", 318},
    {"F5", 319},      {"F6", 320},     {"F7", 321},      {"F8", 322},       {"F9", 323},
    {"HOME", 327},    {"INSERT", 338}, {"LEFT", 331},    {"PGDN", 337},     {"PGUP", 329},
    {"RIGHT", 333},

    {"S_F1", 340},    {"S_F10", 349},  {"S_F11", 391},   {"S_F12", 392},    {"S_F2", 341},
    {"S_F3", 342},    {"S_F4", 343},   {"S_F5", 344},    {"S_F6", 345},     {"S_F7", 346},
    {"S_F8", 347},    {"S_F9", 348},   {"S_TAB", 271},   {"UP", 328},

    {"", -1},
};

static_assert(sizeof(key_names) / sizeof(key_names[0]) == KEY_NAME_ROWS + 1);

KeyCode key_code_of(const char* name) {
  if (name == nullptr) return -1;
  for (const KeyName* row = key_names; row->code != -1; ++row) {
    if (std::strcmp(row->name, name) == 0) return row->code;
  }
  return -1;
}

const char* key_name_of(KeyCode code) {
  if (code < 0) return nullptr;
  for (const KeyName* row = key_names; row->code != -1; ++row) {
    if (row->code == code) return row->name;
  }
  return nullptr;
}
