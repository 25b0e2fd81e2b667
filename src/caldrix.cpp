// The settings of caldrix.h. They live with the shared header rather than
// with a front end, so that the engine core links and runs without one.
#include "caldrix.h"

SearchParams Params;
int Skill = 10;
int BookON = 1;
int TBON = 1;
int testtime = 5;
int CMFound = 0;
int Chess960 = 0;
char TB_PATH[NAME_SIZE] = "TB";
char BOOK_FILE[NAME_SIZE] = "Caldrix.dat";
char PERSON_FILE[NAME_SIZE] = "default.per";
char EPD_FILE[NAME_SIZE] = "";
