#pragma once
// The temporary copies the compare commands make (a document's file as it is
// on disk) and that a differences window's end removes: a copy noted here is
// handed to the window that shows it, which removes it, and its private
// folder, as it goes.

#include <string>

void NoteTemporaryCopy(const std::string& path);
void ForgetTemporaryCopy(const std::string& path);
