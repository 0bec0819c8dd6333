// The process-wide settings store: the platform's per-user store with the
// application's scope (organisation and application name, set at start-up
// before the store is first used).
#pragma once

#include <QSettings>
#include <QVariant>

// One shared object: opening a store per call would parse and write the file
// on every persisted change. User-interface thread only; changes reach the
// file from the event loop, at sync(), and at exit.
QSettings *varelSettings();

