#pragma once

class AppLibrary;
class UpdateCenter;

// Tells the app library which bundles an update or a restore replaced, so
// that their entries are read again and their sizes measured anew: an entry
// new to the center's recent updates names an app that has another version
// on disk now, and an app that leaves `restoring` had its restore end (a
// failed one may have moved it too). Apps that were in the history when
// following began are measured with the library's first scan anyway.
// Main thread; the follower lives as long as the library.
namespace LibraryFollowsUpdates {

void follow(UpdateCenter &center, AppLibrary &library);

} // namespace LibraryFollowsUpdates
