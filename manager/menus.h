#pragma once
// The manager's menu bar and status line.

#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/status_line.h"

namespace manager {

std::vector<platform::ui::Menu> manager_menus();
std::vector<platform::ui::StatusItem> manager_status_items();

}  // namespace manager
