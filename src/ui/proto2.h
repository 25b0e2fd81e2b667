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
// The one message for a position that SETBOARD, SET or EDIT refused.
void ReportRefusedPosition(const char *why);
// "Illegal move: TEXT", with the reason in brackets where there is one
// (`fault` is a ParseFault code).
void ReportIllegalMove(const char *text, int fault);
// The refusal of a typed line too long to be taken whole: the dispatcher's
// "Illegal Input" at the console and under protocol 1, the protocol's own
// error form after "protover 2".
void RefuseLongLine();
