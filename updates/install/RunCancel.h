#pragma once

// Ending the install runs when the app quits. A run marks its worker thread
// when it begins; the download and the run itself ask, at the points where
// nothing outside the work folder has changed yet, whether the runs were
// ended since. A thread that never began a run is never asked to end.
namespace UpdateInstaller::RunCancel {

// The calling thread's run begins now: only a later requestAll() ends it.
void begin();
// Every run that began before now is to end.
void requestAll();
// requestAll() was called since this thread's begin().
bool requested();

} // namespace UpdateInstaller::RunCancel
