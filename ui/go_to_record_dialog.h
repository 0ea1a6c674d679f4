#pragma once

#include <functional>
#include <string>

class QWidget;

namespace zk5 {

// Opens the "Go to record" dialog over the window: it asks for a record
// number or a UTC time, starting from the record shown. What the user types
// goes to `go_to` when they confirm it; a cancelled dialog does nothing. The
// dialog does not block: the window's event loop runs on while it is open.
void OpenGoToRecordDialog(QWidget* window, int current_record, std::function<void(const std::string&)> go_to);

}  // namespace zk5
