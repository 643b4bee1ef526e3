#pragma once

class SelfUpdater;

// Hands the settings' About page the app's own updater: what it shows,
// the switches it sets and the check it starts. GUI thread; `updater`
// outlives the page.
namespace SelfUpdaterLink {
void connect(SelfUpdater &updater);
} // namespace SelfUpdaterLink
