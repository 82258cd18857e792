// The system's modal dialogs over the full-screen stage, in one frame: the stage's drawn cursor
// gives way to the system's, the stage is brought up to date first, and the application's name is
// the caption.
#pragma once

#include <string>

// type 0: OK and Cancel with the question icon; 1: OK with the exclamation icon; any other: Yes and
// No with the exclamation icon. False for Cancel or No.
bool Alert(const char* text, long type);

// What AskSaveChanges answers.
enum : long { kSaveChanges = 0, kKeepWorking = 1, kDiscardChanges = 2 };
// situation 0: before closing the document; 1: before quitting. Without a stage nothing is asked
// and the answer is kKeepWorking.
long AskSaveChanges(const char* documentName, long situation);

// colour is 0xRRGGBB in and out; unchanged, with false, when the user cancels. The custom colours
// are kept for the whole run.
bool PickColor(long* colour);

// True when the user picked a folder that could be turned into a path (then in result); false,
// with result unchanged, otherwise.
bool ChooseFolder(const std::string& title, std::string& result, const std::string& startFolder);
