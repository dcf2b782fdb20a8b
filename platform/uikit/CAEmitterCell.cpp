/*
 * Restarts the layer's emission when a cell's rate changes.
 */
#include "platform/uikit/CAEmitterCell.h"

#include "platform/uikit/CAEmitterLayer.h"

void CAEmitterCell::setBirthRate(float rate) {
    if (rate == birthRate_) return;
    // Stored first, because restartEmission reads it.
    birthRate_ = rate;
    if (auto layer = layer_.lock()) layer->cellBirthRateChanged({});
}
