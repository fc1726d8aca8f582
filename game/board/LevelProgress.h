#pragma once

class SaveReader;
class SaveWriter;

// The level number and the molecule meter. Turn-based levels complete when the value exceeds the
// capacity; in real-time (reverse) mode molecules knock the value back instead.
class LevelProgress {
public:
    virtual ~LevelProgress() = default;

    // Credits a molecule: adds amount, or in reverse mode subtracts 10 per amount and per combo.
    // Completes the level when the value passes the capacity; a complete meter takes no credits.
    void Add(float amount, int combo);
    // Lowers the value and the shown value, not below 0.
    void Subtract(float amount);
    // Empties the meter for a new level of that capacity, counting down in reverse mode.
    void Prepare(float newCapacity, bool reverseMode) {
        capacity = newCapacity;
        reverse = reverseMode;
        value = 0;
    }
    // The real-time meter fills by itself; the caller deals with a value past the capacity.
    void Fill(float amount) { value += amount; }
    void Reset();
    void ResetForNewGame();
    void Tick();
    // The saved fields; reading shows the value at once and takes the mode from reverseMode.
    void Save(SaveWriter& file) const;
    void Load(SaveReader& file, bool reverseMode);
    // How full the meter looks, 0..1 (0 for a meter without capacity); MeterBandAt draws it.
    [[nodiscard]] float ShownFraction() const { return capacity > 0 ? shownValue / capacity : 0; }

    int level = 1;
    float value = 0;
    float shownValue = 0;
    float capacity = 8;
    int blinkCounter = 0;
    int blinkCountdown = 20;
    bool complete = false;
    int completeTicks = 0;
    bool reverse = false;
};
