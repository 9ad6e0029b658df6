/* A library another test library needs: found beside it, not on a path. */
int r213TestBase(void) { return 41; }
