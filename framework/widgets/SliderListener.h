#pragma once

namespace Kivo {

// Receives the value changes of the sliders it is given to.
class SliderListener {
public:
    virtual ~SliderListener() = default;
    // The new value, 0.0 to 1.0.
    virtual void OnSliderChanged(int id, double value) = 0;
};

} // namespace Kivo
