#pragma once
// The migrations of colours written by older versions: the old per-element
// colour preferences and the old colour scheme files. The preference store
// runs them when it is made (InstallLanguageHooks installs them); each is
// guarded so that it changes nothing once it has run, and old keys and files
// are never removed.

// Copies the old per-element colour preferences ("CommentsColor", ...) to the
// colour keys of the run kinds that replaced them, and sets
// "ColorSchemeFormatVersion" to 3; nothing when it is 3 or more already.
void MigrateColorPreferencesToRunKinds();

// Writes every old scheme ("*.xqcolors", "Factory Defaults" excepted) of the
// user's "Color Schemes" support folder (made when missing) whose format is
// below 3 converted beside it as "<name>.xqColorScheme". A readable new scheme
// of that name is left alone; an unreadable file of that name is kept and
// logged; a write that fails is logged.
void ConvertOldColorSchemeFiles();
