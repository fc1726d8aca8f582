#pragma once

#include "framework/widgets/EditListener.h"
#include "game/screens/MonitorDialog.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Kivo {
class EditWidget;
} // namespace Kivo

class HighScoreTable;

// "A NEW HIGH SCORE!!!" over the game-over screen, which goes on meanwhile: the score with pulsing
// arrows, a random exclamation, and a name entry of at most 15 printable characters and 140
// pixels. SAVE, or Enter in the entry, stores the named score in the table and plays a praise voice;
// an empty name stores nothing. CANCEL, or Escape, stores nothing. The entry keeps the keyboard for
// typing while Tab (or up and down) marks the buttons; a controller's up and down step the
// character at the cursor instead. Clicks while it slides away are ignored.
class NewHighScoreDialog : public MonitorDialog, public Kivo::EditListener {
public:
    enum class Control { NameEntry = 0, Save = 2, Cancel = 3 };
    static constexpr int MAX_NAME_CHARS = 15;
    static constexpr int MAX_NAME_PIXELS = 140;
    static constexpr int EXCLAMATION_COUNT = 10;
    static constexpr int32_t PULSE_STEP = 4;
    static constexpr int32_t PULSE_END = 300; // past this pulse starts again at 0

    // `table` must outlive the dialog.
    NewHighScoreDialog(MoltrixApp& app, int32_t score, HighScoreTable& table);

    // Places the panel and its children; the name entry takes the keyboard focus.
    void SetBounds(int newX, int newY, int newWidth, int newHeight) override;
    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    void OnButtonClicked(int id) override;

    void OnEditEnter(int id, const std::string& text) override;
    bool AllowKey(int id, int key) override;
    bool AllowChar(int id, char c) override;
    // Refuses a pasted text holding anything but the printable characters 32..126.
    bool AllowText(int id, const std::string& newText) override;

    // The text of exclamation i = 0..9.
    [[nodiscard]] static const char* Exclamation(int i);
    // How far outside the score the arrows stand at this pulse; none while they are hidden.
    [[nodiscard]] static std::optional<int> ArrowDistance(int32_t pulse);
    // The exclamation is drawn dim at this pulse.
    [[nodiscard]] static bool ExclamationDim(int32_t pulse) { return pulse <= 100; }

    int32_t score;            // the final score to be named
    HighScoreTable& table;    // where SAVE stores it
    int exclamation;          // 0..9, drawn once at construction
    float colourPhase = 1.0f; // where the colours start in the colour cycle, 0..256
    int32_t pulse = 0;        // 0, 4, ..., 300, then 0 again
    Kivo::EditWidget* nameEntry;

protected:
    // The colours cycle and the arrows pulse.
    [[nodiscard]] bool Animated() const override { return true; }
    [[nodiscard]] Kivo::ButtonWidget* CancelButton() const override { return cancel; }
    [[nodiscard]] bool ButtonsAfterField() const override { return true; }

private:
    void Save();
    // A controller's direction while the entry has the mark; false leaves it to the entry.
    bool PadNameKey(int key);
    // The colour-cycle entries are taken one after the other, `entry` counting on.
    using Cycle = std::array<Kivo::Color, 256>;
    void DrawTitle(Kivo::Graphics& g, const Cycle& cycle, int& entry) const;
    void DrawScore(Kivo::Graphics& g, const Cycle& cycle, int& entry) const;
    void DrawPrompt(Kivo::Graphics& g, const Cycle& cycle, int& entry) const;
    void DrawButtons(Kivo::Graphics& g) const;

    Kivo::ButtonWidget* save;
    Kivo::ButtonWidget* cancel;
};
