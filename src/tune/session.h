// The session settings of a run that no front end watches: the bench and
// self-play.
#pragma once

// ---------------------------------------------------------------- constants

constexpr int UNATTENDED_CLOCK = 30000;  // centiseconds on both clocks: never short

// ---------------------------------------------------------------- functions

// No protocol, no thinking output, no analysis or pondering, no side left
// to the computer, no book, full skill on both sides, no time control and
// UNATTENDED_CLOCK on both clocks. The tablebases and the tables' size are
// the caller's.
void SetUpUnattendedSession();
// A new game's or position's search state: the tables emptied (allocated
// first if need be), the main worker's histories and the pawn cache
// forgotten, so that nothing one search learnt reaches the next and a run
// gives the same answers in whichever process and order.
void ForgetSearches();
