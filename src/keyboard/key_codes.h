// Every named key code, written once. ZENLO_KEY_CODES(X) calls
// X(constant, name, code) for each row of the key name table, in the table's
// order: by code the first row wins, so BKSP, TAB, ENTER and ESCAPE come
// before C_H, C_I, C_M and C_[. The same list gives the constants below, so
// no table writes a key as a bare number.
#pragma once

#include "core/globals.h"

// clang-format off
#define ZENLO_KEY_CODES(X) \
  X(BKSP, "BKSP", 8) \
  X(ENTER, "ENTER", 13) \
  X(ESCAPE, "ESCAPE", 27) \
  X(TAB, "TAB", 9) \
  X(A_QUOTE, "A_'", 296) \
  X(A_COMMA, "A_,", 307) \
  X(A_MINUS, "A_-", 386) \
  X(A_PERIOD, "A_.", 308) \
  X(A_SLASH, "A_/", 309) \
  X(A_0, "A_0", 385) \
  X(A_1, "A_1", 376) \
  X(A_2, "A_2", 377) \
  X(A_3, "A_3", 378) \
  X(A_4, "A_4", 379) \
  X(A_5, "A_5", 380) \
  X(A_6, "A_6", 381) \
  X(A_7, "A_7", 382) \
  X(A_8, "A_8", 383) \
  X(A_9, "A_9", 384) \
  X(A_SEMICOLON, "A_;", 295) \
  X(A_EQUALS, "A_=", 387) \
  X(A_LBRACKET, "A_[", 282) \
  X(A_BACKSLASH, "A_\\", 299) \
  X(A_RBRACKET, "A_]", 283) \
  X(A_BACKQUOTE, "A_`", 297) \
  X(A_A, "A_A", 286) \
  X(A_B, "A_B", 304) \
  X(A_BKSP, "A_BKSP", 270) \
  X(A_C, "A_C", 302) \
  X(A_D, "A_D", 288) \
  X(A_DEL, "A_DEL", 419) \
  X(A_DOWN, "A_DOWN", 416) \
  X(A_E, "A_E", 274) \
  X(A_END, "A_END", 415) \
  X(A_ENTER, "A_ENTER", 284) \
  X(A_ESC, "A_ESC", 257) \
  X(A_F, "A_F", 289) \
  X(A_F1, "A_F1", 360) \
  X(A_F11, "A_F11", 395) \
  X(A_F12, "A_F12", 396) \
  X(A_F2, "A_F2", 361) \
  X(A_F3, "A_F3", 362) \
  X(A_F4, "A_F4", 363) \
  X(A_F5, "A_F5", 364) \
  X(A_F6, "A_F6", 365) \
  X(A_F7, "A_F7", 366) \
  X(A_F8, "A_F8", 367) \
  X(A_F9, "A_F9", 368) \
  X(A_F10, "A_F10", 369) \
  X(A_G, "A_G", 290) \
  X(A_H, "A_H", 291) \
  X(A_HOME, "A_HOME", 407) \
  X(A_I, "A_I", 279) \
  X(A_INS, "A_INS", 418) \
  X(A_J, "A_J", 292) \
  X(A_K, "A_K", 293) \
  X(A_L, "A_L", 294) \
  X(A_LEFT, "A_LEFT", 411) \
  X(A_M, "A_M", 306) \
  X(A_N, "A_N", 305) \
  X(A_O, "A_O", 280) \
  X(A_P, "A_P", 281) \
  X(A_PGDN, "A_PGDN", 417) \
  X(A_PGUP, "A_PGUP", 409) \
  X(A_Q, "A_Q", 272) \
  X(A_R, "A_R", 275) \
  X(A_RIGHT, "A_RIGHT", 413) \
  X(A_S, "A_S", 287) \
  X(A_T, "A_T", 276) \
  X(A_TAB, "A_TAB", 421) \
  X(A_U, "A_U", 278) \
  X(A_UP, "A_UP", 408) \
  X(A_V, "A_V", 303) \
  X(A_W, "A_W", 273) \
  X(A_X, "A_X", 301) \
  X(A_Y, "A_Y", 277) \
  X(A_Z, "A_Z", 300) \
  X(C_AT, "C_@", 259) \
  X(C_LBRACKET, "C_[", 27) \
  X(C_BACKSLASH, "C_\\", 28) \
  X(C_RBRACKET, "C_]", 29) \
  X(C_CARET, "C_^", 30) \
  X(C_UNDERSCORE, "C__", 31) \
  X(C_A, "C_A", 1) \
  X(C_B, "C_B", 2) \
  X(C_C, "C_C", 3) \
  X(C_D, "C_D", 4) \
  X(C_E, "C_E", 5) \
  X(C_END, "C_END", 373) \
  X(C_F, "C_F", 6) \
  X(C_F1, "C_F1", 350) \
  X(C_F10, "C_F10", 359) \
  X(C_F11, "C_F11", 393) \
  X(C_F12, "C_F12", 394) \
  X(C_F2, "C_F2", 351) \
  X(C_F3, "C_F3", 352) \
  X(C_F4, "C_F4", 353) \
  X(C_F5, "C_F5", 354) \
  X(C_F6, "C_F6", 355) \
  X(C_F7, "C_F7", 356) \
  X(C_F8, "C_F8", 357) \
  X(C_F9, "C_F9", 358) \
  X(C_G, "C_G", 7) \
  X(C_H, "C_H", 8) \
  X(C_I, "C_I", 9) \
  X(C_J, "C_J", 10) \
  X(C_K, "C_K", 11) \
  X(C_L, "C_L", 12) \
  X(C_LEFT, "C_LEFT", 371) \
  X(C_M, "C_M", 13) \
  X(C_N, "C_N", 14) \
  X(C_O, "C_O", 15) \
  X(C_P, "C_P", 16) \
  X(C_PGDN, "C_PGDN", 374) \
  X(C_PGUP, "C_PGUP", 388) \
  X(C_PRTSC, "C_PRTSC", 370) \
  X(C_Q, "C_Q", 17) \
  X(C_R, "C_R", 18) \
  X(C_RIGHT, "C_RIGHT", 372) \
  X(C_S, "C_S", 19) \
  X(C_T, "C_T", 20) \
  X(C_TAB, "C_TAB", 404) \
  X(C_U, "C_U", 21) \
  X(C_V, "C_V", 22) \
  X(C_W, "C_W", 23) \
  X(C_X, "C_X", 24) \
  X(C_Y, "C_Y", 25) \
  X(C_Z, "C_Z", 26) \
  X(C_HOME, "C_HOME", 375) \
  X(C_UP, "C_UP", 397) \
  X(C_DOWN, "C_DOWN", 401) \
  X(C_INSERT, "C_INSERT", 402) \
  X(C_DEL, "C_DEL", 403) \
  X(DEL, "DEL", 339) \
  X(DOWN, "DOWN", 336) \
  X(END, "END", 335) \
  X(F1, "F1", 315) \
  X(F10, "F10", 324) \
  X(F11, "F11", 389) \
  X(F12, "F12", 390) \
  X(F2, "F2", 316) \
  X(F3, "F3", 317) \
  X(F4, "F4", 318) \
  X(F5, "F5", 319) \
  X(F6, "F6", 320) \
  X(F7, "F7", 321) \
  X(F8, "F8", 322) \
  X(F9, "F9", 323) \
  X(HOME, "HOME", 327) \
  X(INSERT, "INSERT", 338) \
  X(LEFT, "LEFT", 331) \
  X(PGDN, "PGDN", 337) \
  X(PGUP, "PGUP", 329) \
  X(RIGHT, "RIGHT", 333) \
  X(S_F1, "S_F1", 340) \
  X(S_F10, "S_F10", 349) \
  X(S_F11, "S_F11", 391) \
  X(S_F12, "S_F12", 392) \
  X(S_F2, "S_F2", 341) \
  X(S_F3, "S_F3", 342) \
  X(S_F4, "S_F4", 343) \
  X(S_F5, "S_F5", 344) \
  X(S_F6, "S_F6", 345) \
  X(S_F7, "S_F7", 346) \
  X(S_F8, "S_F8", 347) \
  X(S_F9, "S_F9", 348) \
  X(S_TAB, "S_TAB", 271) \
  X(UP, "UP", 328)
// clang-format on

namespace key_code {
// Turns one row of the list into one typed constant: X(BKSP, "BKSP", 8) becomes constexpr KeyCode
// BKSP = 8. The name goes unused here, but the macro must still take it, because the list passes
// three arguments to whatever X it is given. Two rows may share a code, as ESCAPE and C_LBRACKET
// share 27, but not a constant, since a second definition would not compile. Constants with equal
// codes cannot both be case labels in one switch. The semicolon belongs to the macro, because the
// list puts nothing between its rows.
#define ZENLO_KEY_CONSTANT(constant, name, code) constexpr KeyCode constant = code;
// The values are not free to change, since the key decoder computes some codes instead of naming
// them. It takes Ctrl with a letter as the letter's place in the alphabet, so C_C must stay 3, and
// it counts from C_LBRACKET for the keys up to C_UNDERSCORE: '_' lies 4 after '[', giving 27 + 4 =
// 31. Code 0 must stay unused, because the decoder reads it as a form without a name; a zero byte
// therefore becomes C_AT, 259. A new row also needs KEY_NAME_ROWS raised by one, or the checks on
// the name table stop the build.
ZENLO_KEY_CODES(ZENLO_KEY_CONSTANT)
#undef ZENLO_KEY_CONSTANT
}  // namespace key_code
