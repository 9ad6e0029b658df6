/* A module as a test loads one: an entry of its own and one it takes from
   the library beside it. */
int r213TestBase(void);
int r213TestAnswer(void) { return r213TestBase() + 1; }
