#pragma once
#include "ptt/PttMethod.h"
#include "ptt/PttPort.h"

#include <memory>

// The port that keys `method`; none for "none".
std::unique_ptr<PttPort> makePttPort(const PttMethod& method);
