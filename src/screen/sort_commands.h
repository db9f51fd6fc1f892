// The sort and reverse keys: the file table put in order, its lines rebuilt
// and the screen repainted.
#pragma once

// Key functions.
void SNAME();
void SEXT();  // also STYPE
void SSIZE();
void SDATE();  // also STIME
void SNAMEEXT();
void REVERSE();
