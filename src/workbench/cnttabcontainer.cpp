/*
 * Ties the request's release to the panel's destruction, naming the base's Destroy directly.
 */
#include "workbench/cnttabcontainer.h"

namespace workbench {

cnttabcontainer::cnttabcontainer(QWidget* parent) : ui::cntobjcontainer(parent) {}

cnttabcontainer::~cnttabcontainer() { cnttabcontainer::Destroy(); }

}  // namespace workbench
