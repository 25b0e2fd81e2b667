// What a front end that announced protocol 2 or later ("protover 2") gets
// beyond protocol 1: its features and engine options, REMOVE, BK as the
// book's list, EGTPATH, and refusals in the protocol's own words.
#pragma once

#include "caldrix.h"

// ---------------------------------------------------------------- globals

// The version the front end announced with PROTOVER; 0 until then.
extern int Protover;
// Set when a position the front end set up was refused: until the next
// NEW, SETBOARD or EDIT every move is refused too, since the front end
// believes in another position.
extern int PositionRefused;

// ---------------------------------------------------------------- functions

// Whether the dialogue is XBoard protocol 2 or later.
bool Protocol2();
// The answer to "protover 2": the features, the engine options, done=1.
void PrintFeatures();
// REMOVE: takes back the last two plies; the engine keeps its side.
void RemoveTwoPlies();
// BK: the book moves of the position with their weights, as lines that
// begin with a blank and end with an empty line.
void PrintBookMoves();
// OPTION NAME=VALUE, with `text` the rest of the line after the word.
void SetEngineOption(const char *text);
// EGTPATH TYPE PATH.
void SetTablebasePath(const char *type, const char *path);
// SD under protocol 2: the deepest iteration of every search from now on.
// The clock stops a search once its first iteration is done, whatever the
// depth (a front end that sends a depth and a clock means both as limits).
void SetDepthLimit(const char *text);
// NEW under protocol 2 lifts the limit SD set.
void ClearDepthLimit();
// A line of text the protocol does not define: under protocol 2 a comment
// line ("# "), which the front end keeps in its log; else the line itself.
void PrintNote(const char *line);
// The one message for a position that SETBOARD, SET or EDIT refused.
void ReportRefusedPosition(const char *why);
// "Illegal move: TEXT", with the reason in brackets where there is one
// (`fault` is a ParseFault code).
void ReportIllegalMove(const char *text, int fault);
// The refusal of a typed line too long to be taken whole: the dispatcher's
// "Illegal Input" at the console and under protocol 1, the protocol's own
// error form after "protover 2".
void RefuseLongLine();
