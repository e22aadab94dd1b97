#include "panel/SizingFeed.h"

void SizingFeed::Publish(SizingResult result) {
    m_lastResult = std::move(result);
    emit Calculated();
}

void SizingFeed::Fail() {
    m_lastResult.reset();
    emit CalculationFailed();
}
