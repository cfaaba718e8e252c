#include "reqmgr/exchangeservices.h"

namespace reqmgr {

ExchangeServices& exchangeServices() {
  static ExchangeServices table;
  return table;
}

}  // namespace reqmgr
