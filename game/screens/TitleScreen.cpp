/*
 * Runs the title screen from the loading of its pictures to the request for the main menu. Update
 * drives it tick by tick: it slides one picture in, polls the loading progress, offers the play
 * link once loading is over and recolours the logo at intervals. Draw paints the state that Update
 * left behind, back to front. A click on the link and the Enter key both end in OnButtonClicked.
 * The colour gradient is shared by successive screens, while the pictures belong to the image pool
 * and are handed back in the destructor.
 */
#include "game/screens/TitleScreen.h"

#include "framework/app/AppMessage.h"
#include "framework/audio/MusicInterface.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"

#include <string>

namespace {

constexpr int PLAY_LINK_ID = 1;
constexpr int PLAY_LINK_Y = 433;
constexpr int PLAY_LINK_HEIGHT = 24;
constexpr int GRADIENT_TICKS = 20; // the logo's colours move once every so many ticks
const Kivo::Color PLAY_LINK_COLOR(255, 255, 0);

// The order must follow the Picture enum, whose values index the loaded pictures; a name out of
// place would show the wrong image under LOGO or PROGRESS_BAR.
const char* const PICTURE_NAMES[] = {"images\\titlescreen", "images\\progressbar", "images\\moltrixtitle",
                                     "images\\deluxe",      "images\\nuvarologo",  "images\\nuvarourl",
                                     "images\\sponsor"};

// One colour channel of the logo gradient, bouncing between 150 and 255.
struct GradientChannel {
    float value;
    float step;

    // The step holds just the direction, 1 or -1, and callers scale it into the amount. From 253
    // an amount of 4 gives 257, which is clamped to 255 and turns the step to -1.
    void Advance(float amount) {
        value += amount;
        if (value >= 255) {
            value = 255;
            step = -1;
        } else if (value <= 150) {
            value = 150;
            step = 1;
        }
    }
};

// Kept across title screens, so the colours go on where the last screen left them.
struct LogoGradient {
    // Blue starts below the range; its first Advance lifts it straight to 150.
    GradientChannel blue{0, 1};
    GradientChannel green{255, -1};
    GradientChannel red{255, -1};
    int tick = 0; // 0..GRADIENT_TICKS - 1; the colours move at 0
};

LogoGradient gradient;

} // namespace

TitleScreen::TitleScreen(MoltrixApp& owner) : app(owner) {
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i] = app.imagePool->LoadImage(PICTURE_NAMES[i]);
    }
    playLink = std::make_unique<Kivo::HyperlinkWidget>(PLAY_LINK_ID, this);
    playLink->label = "CLICK HERE TO PLAY!";
    if (app.mainFont != nullptr) {
        playLink->SetFont(app.mainFont.get());
    }
    playLink->linkColor = PLAY_LINK_COLOR;
    playLink->linkOverColor = PLAY_LINK_COLOR;
    playLink->SetVisible(false);
    app.PlayMusic(MusicPiece::Title);
}

TitleScreen::~TitleScreen() {
    playLink.reset();
    for (ImageRef* picture : pictures) {
        app.imagePool->Release(picture);
    }
    app.StopMusic(MusicPiece::Title);
}

void TitleScreen::OnAttach(Kivo::WidgetManager* newManager) {
    Widget::OnAttach(newManager);
    // The manager gets a plain pointer while playLink keeps the ownership, so OnDetach has to take
    // the link out again before the destructor frees it.
    newManager->AddWidget(playLink.get());
    newManager->SetFocus(this);
}

void TitleScreen::OnKeyDown(int key) {
    // Once the menu is asked for, its doors are closing over this screen: a second Enter waits.
    if (key == Kivo::VirtualKey::RETURN && playLink->isVisible && app.menuScreen == nullptr) {
        OnButtonClicked(PLAY_LINK_ID);
    }
}

void TitleScreen::OnDetach(Kivo::WidgetManager* oldManager) {
    Widget::OnDetach(oldManager);
    oldManager->RemoveWidget(playLink.get());
}

void TitleScreen::SetBounds(int newX, int newY, int newWidth, int newHeight) {
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    PlaceLink();
}

void TitleScreen::PlaceLink() {
    const int textWidth = app.mainFont != nullptr ? app.mainFont->StringWidth(playLink->label) : 0;
    // Must run again whenever the label or the font changes, as the link is as wide as its text:
    // 200 pixels of text in a width of 640 start at 220.
    playLink->SetBounds((app.width - textWidth) / 2, PLAY_LINK_Y, textWidth, PLAY_LINK_HEIGHT);
}

void TitleScreen::OnButtonClicked(int id) {
    if (id == PLAY_LINK_ID) {
        app.ShowMainMenu(false);
    }
}

void TitleScreen::Update() {
    Widget::Update();
    // Taken before the move, so the tick that snaps the picture to 0 still repaints; tested
    // afterwards, the last step would stay undrawn.
    const bool sliding = slideX < 0;
    // Each tick covers a tenth of the way left: -800, -720, -648 and so on. Multiplying alone
    // would creep towards 0 for a long time, so the last 3 pixels are skipped.
    slideX *= 0.9f;
    if (slideX > -3) {
        slideX = 0;
    }
    if (!playOffered && updateCount % 4 == 0) {
        progressShown = app.GetLoadingProgress();
        // A full bar is not enough: the application must also have acknowledged the end of
        // loading. The exact comparison needs GetLoadingProgress to return precisely 1.0 at the
        // end.
        if (progressShown == 1.0 && app.loaded) {
            OfferPlay();
        }
    }
    // The sliding picture too, up to its last step: a quick load can end before it has arrived.
    if ((progressShown > 0 && progressShown < 1) || sliding) {
        MarkDirty();
    }
    // Tested before the count moves on, so the very first Update already colours the logo.
    if (gradient.tick == 0) {
        CycleLogoColours();
    }
    gradient.tick = (gradient.tick + 1) % GRADIENT_TICKS;
}

void TitleScreen::OfferPlay() {
    playLink->label = "CLICK HERE TO PLAY!";
    playLink->SetVisible(true);
    playOffered = true;
    progressShown = 1.0;
    PlaceLink();
    // The box behind the link and the end of the status line are this screen's own drawing.
    MarkDirty();
}

// Paints every row of the logo in one colour, the colours running down the rows, then moves the
// starting colours on a little.
void TitleScreen::CycleLogoColours() {
    ImageRef* logo = pictures[LOGO];
    uint32_t* bits = logo != nullptr ? logo->image->GetBits() : nullptr;
    if (bits != nullptr) {
        // Copies run down the rows, so the shared gradient moves by the small steps at the end
        // alone, whatever the height of the logo.
        GradientChannel b = gradient.blue, g = gradient.green, r = gradient.red;
        const int w = logo->image->GetWidth(), h = logo->image->GetHeight();
        for (int y = 0; y < h; ++y) {
            // Red sits in the low byte: red 255, green 255 and blue 150 make 0x96FFFF. The loop
            // below keeps the alpha byte of each pixel, and with it the shape of the logo.
            const uint32_t colour = uint32_t(r.value) | uint32_t(g.value) << 8 | uint32_t(b.value) << 16;
            for (uint32_t* p = bits + size_t(y) * size_t(w); p < bits + size_t(y + 1) * size_t(w); ++p) {
                *p = (*p & 0xFF000000u) | colour;
            }
            b.Advance(2 * b.step);
            g.Advance(3 * g.step);
            r.Advance(4 * r.step);
        }
        logo->image->BitsChanged();
    }
    // Away from the ends of the range, one call moves blue by 5, green by 2.5 and red by about
    // 1.67, so the channels drift against each other and the mix keeps changing.
    for (int i = 0; i < 5; ++i) {
        gradient.blue.Advance(gradient.blue.step);
        gradient.green.Advance(gradient.green.step * 0.5f);
        gradient.red.Advance(gradient.red.step * 0.33333334f);
    }
    MarkDirty();
}

void TitleScreen::DrawPicture(Kivo::Graphics& g, Picture picture, int px, int py) const {
    if (pictures[picture] != nullptr) {
        pictures[picture]->Draw(g, px, py);
    }
}

void TitleScreen::Draw(Kivo::Graphics& g) {
    const auto widthOf = [this](Picture p) { return pictures[p] != nullptr ? pictures[p]->width : 0; };
    const auto heightOf = [this](Picture p) { return pictures[p] != nullptr ? pictures[p]->height : 0; };
    DrawPicture(g, TITLE_BACKGROUND, 0, 0);
    DrawPicture(g, LOGO, 16, 8);
    DrawPicture(g, DELUXE, int(slideX + 370), 70);
    DrawPicture(g, MAKER_LOGO, 640 - widthOf(MAKER_LOGO), 470 - heightOf(MAKER_LOGO));
    // Placed by the width of the logo, so it begins two pixels to the right of the logo's left
    // edge.
    DrawPicture(g, MAKER_URL, 642 - widthOf(MAKER_LOGO), 475 - heightOf(MAKER_URL));
    DrawPicture(g, SPONSOR, 0, 475 - heightOf(SPONSOR));
    DrawVersion(g);
    if (playLink->isVisible) {
        g.SetColor(Kivo::Color(0, 0, 0, 175));
        g.FillRect(playLink->x - 5, playLink->y - 5, playLink->width + 10, playLink->height + 10);
    }
    if (pictures[PROGRESS_BAR] != nullptr) {
        pictures[PROGRESS_BAR]->DrawPartial(g, 154, 383, progressShown, 1, 0);
    }
    if (!playLink->isVisible) {
        DrawStatus(g);
    }
}

void TitleScreen::DrawVersion(Kivo::Graphics& g) {
    const std::string text = "Version " + app.productVersion;
    g.SetFont(app.mainFont.get());
    const int w = g.StringWidth(text);
    g.SetColor(Kivo::Color(0, 0, 0, 200));
    // The green text ends at x 540. With a width of 100 the box spans 436 to 542 and the text 440
    // to 540.
    g.FillRect(536 - w, 120, w + 6, 19);
    g.SetColor(Kivo::Color(0, 0, 0, 255));
    g.DrawString(text, 543 - w, 138);
    g.SetColor(Kivo::Color(0, 255, 0, 255));
    g.DrawString(text, 540 - w, 135);
}

void TitleScreen::DrawStatus(Kivo::Graphics& g) {
    const std::string text = app.LoadingStatus();
    g.SetFont(app.mainFont.get());
    const int w = g.StringWidth(text);
    // The black shadow, two pixels right and down, has to come first or it would cover the yellow
    // text.
    g.SetColor(Kivo::Color(0, 0, 0, 255));
    g.DrawString(text, 322 - w / 2, 462);
    g.SetColor(Kivo::Color(255, 255, 0, 255));
    g.DrawString(text, 320 - w / 2, 460);
}
