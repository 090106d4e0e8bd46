#pragma once
// What the layers below ask of the languages, installed in one call: the
// preference store's names of languages (from the language map, so that
// per-language preferences are kept under "<key>_<language name>") and its
// migrations of older colour preferences and schemes (run when the store is
// made), and the text storage's modules (the language map's module of a
// code). The application calls it at start-up before it makes the store;
// tests that need the languages through the store call it the same way.
// Calling it again changes nothing; any thread.

void InstallLanguageHooks();
