/*
 * Runs a sliding modal panel together with the child widgets it owns. The panel's x and y are the
 * source of every position: a move changes y, and SetBounds then derives the panel's size and the
 * children's places from it. Attaching hands the children to the widget manager above the panel,
 * and detaching takes them out again while the dialog still owns them. Close only sets a flag; the
 * following updates slide the panel out and end the dialog's life.
 */
#include "game/screens/MonitorDialog.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayFieldWidget.h"
#include "game/screens/ScreenText.h"

#include <algorithm>

namespace {

constexpr int FACE_ALPHA = 128;
constexpr int FACE_ALPHA_OVER = 255;
constexpr int FACE_ALPHA_HELD = 175;
constexpr int FACE_BASELINE = 20; // below the button's top
const Kivo::Color FACE_INK(0, 50, 0, 255);

// Without a picture the height is 0, so the dialog starts at y 0 and counts as arrived at once.
int PanelHeight(const MoltrixApp& app) {
    return app.dialogMonitor != nullptr ? app.dialogMonitor->height : 0;
}

int PanelWidth(const MoltrixApp& app) {
    return app.dialogMonitor != nullptr ? app.dialogMonitor->width : 0;
}

} // namespace

// The start and removal heights go together. A sliding dialog 400 high starts at -400, lands after
// 20 ticks and, closed from 0, goes at -420 on the 14th. One that appears at once starts at -1,
// which the first tick clips to 0, and its first closing step to -30 is already below 0.
MonitorDialog::MonitorDialog(MoltrixApp& owner, bool appearAtOnce, int32_t left)
    : app(owner), removalY(appearAtOnce ? 0 : -PanelHeight(owner)) {
    x = left;
    y = appearAtOnce ? -1 : -PanelHeight(owner);
    hasTransparency = true;
    // The panel's edges are translucent: each repaint must blend them over what lies beneath, not
    // over their own last drawing.
    hasAlpha = true;
    MonitorDialog::SetBounds(0, 0, 0, 0);
}

MonitorDialog::~MonitorDialog() {
    if (app.widgetManager == nullptr) {
        return;
    }
    // The keyboard goes back to the screen on top: a menu over the board keeps it.
    if (app.menuScreen != nullptr && app.widgetManager->HasWidget(app.menuScreen.get())) {
        app.widgetManager->SetFocus(app.menuScreen.get());
    } else if (app.board != nullptr) {
        app.widgetManager->SetFocus(&app.board->FieldWidget());
    }
}

void MonitorDialog::SetBounds(int /*newX*/, int /*newY*/, int /*newWidth*/, int /*newHeight*/) {
    Widget::SetBounds(x, y, PanelWidth(app), PanelHeight(app));
    PlaceChildren();
}

void MonitorDialog::PlaceChildren() {
    for (Child& child : children) {
        child.widget->SetBounds(x + child.place.x, y + child.place.y, child.place.width, child.place.height);
    }
}

void MonitorDialog::OnAttach(Kivo::WidgetManager* newManager) {
    Widget::OnAttach(newManager);
    newManager->BringToFront(this);
    newManager->SetModalWidget(this);
    // The children come to the front after the panel, or it would cover them. Only those added
    // before this point reach the manager, as AddChild itself just stores and places them.
    for (Child& child : children) {
        newManager->AddWidget(child.widget.get());
        newManager->BringToFront(child.widget.get());
    }
    newManager->SetFocus(this);
}

void MonitorDialog::OnKeyDown(int key) {
    (void)ButtonKey(key);
}

bool MonitorDialog::ButtonKey(int key) {
    if (closing) {
        return false;
    }
    // The list is rebuilt for each key in the order the children were added. Other kinds, such as
    // text fields, are left out.
    std::vector<Kivo::Widget*> stops;
    for (const Child& child : children) {
        Kivo::Widget* w = child.widget.get();
        if (dynamic_cast<Kivo::ButtonWidget*>(w) != nullptr || dynamic_cast<Kivo::Slider*>(w) != nullptr) {
            stops.push_back(w);
        }
    }
    keys.SetButtons(std::move(stops), CancelButton(), ButtonsAfterField());
    const bool shift = manager != nullptr && manager->IsKeyDown(Kivo::WidgetManager::VK_SHIFT);
    return keys.OnKeyDown(key, shift);
}

void MonitorDialog::OnDetach(Kivo::WidgetManager* oldManager) {
    // Modality is cleared only while this dialog holds it, so another widget that has taken it
    // over keeps it.
    if (oldManager->modalWidget == this) {
        oldManager->SetModalWidget(nullptr);
    }
    for (Child& child : children) {
        oldManager->RemoveWidget(child.widget.get());
    }
    Widget::OnDetach(oldManager);
}

bool MonitorDialog::ChildrenChanged() {
    // Entries for new children start at 0, so a visible one counts as changed on its first check.
    shownStates.resize(children.size());
    bool changed = false;
    for (size_t i = 0; i < children.size(); ++i) {
        const Kivo::Widget& w = *children[i].widget;
        const unsigned state = (w.isOver ? 1u : 0u) | (w.isDown ? 2u : 0u) | (w.isVisible ? 4u : 0u) |
                               (w.isDisabled ? 8u : 0u) | (w.focusMarked ? 16u : 0u);
        // The loop runs to the end even after a difference, so that every state is stored. A
        // visible button goes from 4 to 5 under the mouse and to 7 when pressed there.
        changed |= state != shownStates[i];
        shownStates[i] = state;
    }
    return changed;
}

void MonitorDialog::Update() {
    Widget::Update();
    // ChildrenChanged stands first because the later tests would otherwise skip it and leave its
    // stored states stale.
    if (ChildrenChanged() || closing || y < 0 || Animated()) {
        MarkDirty();
    }
    if (closing) {
        MoveTo(y - SLIDE_OUT_STEP);
        if (y < removalY && manager != nullptr) {
            manager->RemoveWidget(this);
            // Deletion has to wait, since this method is still running on the object.
            app.DeleteWidgetLater(this);
        }
    } else if (y < 0) {
        MoveTo(std::min(y + SLIDE_IN_STEP, 0));
    }
}

void MonitorDialog::MoveTo(int32_t newY) {
    // The panel's own place is set before the base sees it, so what it leaves uncovered (and what
    // shows through it) is repainted here: a screen beneath that repaints only on change would
    // keep the old panel otherwise.
    Invalidate();
    y = newY;
    // The arguments are ignored; the call applies the new y to the panel and its children.
    SetBounds(0, 0, 0, 0);
}

void MonitorDialog::Draw(Kivo::Graphics& g) {
    if (app.dialogMonitor != nullptr) {
        app.dialogMonitor->Draw(g, 0, 0);
    }
}

void MonitorDialog::OnButtonPressed(int /*id*/) {
    if (app.capClick != nullptr) {
        app.capClick->Play();
    }
}

bool MonitorDialog::Close() {
    if (closing) {
        return false;
    }
    closing = true;
    return true;
}

Kivo::ButtonWidget* MonitorDialog::AddButton(int id, const std::string& label, const Kivo::Rect& place) {
    auto button = std::make_unique<Kivo::ButtonWidget>(id, this);
    button->label = label;
    button->drawsNothing = true;
    button->showsHandCursor = true;
    return AddChild(std::move(button), place);
}

Kivo::Rect MonitorDialog::PanelRect(const Kivo::Widget& child) const {
    // Children hold screen positions while the panel draws from its own corner: with x at 180, a
    // child at 210 is drawn at 30.
    return {child.x - x, child.y - y, child.width, child.height};
}

void MonitorDialog::DrawButtonFace(Kivo::Graphics& g, const Kivo::ButtonWidget& button,
                                   const Kivo::Color& face) const {
    int alpha = FACE_ALPHA;
    // The held case comes first because a held button is also under the mouse. Dragging off it
    // while pressed falls back to the resting alpha.
    if (button.isDown && button.isOver) {
        alpha = FACE_ALPHA_HELD;
    } else if (button.isOver) {
        alpha = FACE_ALPHA_OVER;
    }
    const Kivo::Rect r = PanelRect(button);
    g.SetColor({face.red, face.green, face.blue, alpha});
    g.FillRect(r);
    DrawTextCentred(g, MonitorFont(), FACE_INK, button.label, r.x + r.width / 2, r.y + FACE_BASELINE);
}

Kivo::Font* MonitorDialog::MonitorFont() const {
    return app.monitorFont.get();
}

Kivo::Font* MonitorDialog::MediumFont() const {
    return app.monitorFontMedium.get();
}

Kivo::Font* MonitorDialog::SmallFont() const {
    return app.monitorFontSmall.get();
}
