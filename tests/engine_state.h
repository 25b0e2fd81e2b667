// The engine's settings as start-up leaves them, put back before every test:
// a test sets what it relies on and may leave anything changed, so the
// tests pass in any order.
#pragma once

// Takes the state to come back to; once, after the start-up steps.
void KeepStartingSettings();

// Puts back what KeepStartingSettings took: the personality in force and
// what is derived from it, skill, book, tablebases, hash tables, threads,
// the protocol mode and the front end, the game and the search limits.
void RestoreStartingSettings();
