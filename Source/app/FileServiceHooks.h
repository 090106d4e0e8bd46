#pragma once
// The services the file layer (Source/files) asks of the layers above it: the
// reading of a zip member's text (the text-file reader with encoding
// detection) and, for the file filters, the decoding and grep matching of
// contents and the language of a file. Installed with the application's
// other hooks; Remove puts them back to none. Main thread.

void InstallFileServiceHooks();
void RemoveFileServiceHooks();
