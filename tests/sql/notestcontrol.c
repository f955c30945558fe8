/* Preloaded before a test program, this makes sqlite3_test_control do nothing, as in a SQLite
   built without test controls: whatever the program turns off through it stays on, where the
   program's calls reach this name and not its own SQLite. */
int sqlite3_test_control(int op, ...)
{
    (void)op;
    return 0;
}
