#pragma once

class QKeyEvent;

namespace tapemill {

// Tab, Return and Escape move through a dialog or close it: the key filters
// of its text boxes let them pass.
bool isDialogKey(const QKeyEvent& key);

} // namespace tapemill
