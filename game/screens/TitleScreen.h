#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <array>
#include <memory>

namespace Kivo {
class HyperlinkWidget;
}

class ImageRef;
class MoltrixApp;

// The first screen: the logo with its slowly cycling colours, the loading progress bar and the
// loader's status line; once the application has noticed the end of loading, the play link that
// opens the main menu. Plays the title music while it exists.
class TitleScreen : public Kivo::Widget, public Kivo::ButtonListener {
public:
    // Loads the screen's own pictures (a missing one is reported by the pool and simply not drawn)
    // and starts the title music.
    explicit TitleScreen(MoltrixApp& app);
    ~TitleScreen() override;

    // Takes the keyboard focus: Enter plays, as the link does, once it is offered.
    void OnAttach(Kivo::WidgetManager* newManager) override;
    void OnDetach(Kivo::WidgetManager* oldManager) override;
    bool WantsFocus() override { return true; }
    void OnKeyDown(int key) override;
    void SetBounds(int newX, int newY, int newWidth, int newHeight) override;
    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    void OnButtonClicked(int id) override;

    MoltrixApp& app;
    std::unique_ptr<Kivo::HyperlinkWidget> playLink; // hidden until loading is done
    double progressShown = 0;                        // 0..1, the share of the bar drawn
    bool playOffered = false;                        // the play link is shown
    float slideX = -800;                             // offset of the "deluxe" picture; 0 once in place

private:
    enum Picture {
        TITLE_BACKGROUND,
        PROGRESS_BAR,
        LOGO,
        DELUXE,
        MAKER_LOGO,
        MAKER_URL,
        SPONSOR,
        PICTURE_COUNT
    };

    void PlaceLink();
    void OfferPlay();
    void CycleLogoColours();
    void DrawPicture(Kivo::Graphics& g, Picture picture, int x, int y) const;
    void DrawVersion(Kivo::Graphics& g);
    void DrawStatus(Kivo::Graphics& g);

    std::array<ImageRef*, PICTURE_COUNT> pictures{};
};
