#pragma once
// The upgrade's windows made directly (the program makes them by class name): for tests and pictures.
#include <QWidget>
#include <memory>

#include "maintenance/updateforms.h"

namespace maintenance {
QWidget* makeProgressWindow(std::shared_ptr<UpdateProgress> logic);
QWidget* makeMiscWindow(std::shared_ptr<UpdateMisc> logic);
}  // namespace maintenance
