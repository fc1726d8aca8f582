#include "game/board/BoardWidget.h"

#include "game/board/ElectricArc.h"
#include "game/board/Explosions.h"
#include "game/board/SpriteEffects.h"

// The visible side of the rules' events: effects and the vortex.

void BoardWidget::UpdateVortex(bool iceActive) {
    vortex.Update(iceActive);
}

void BoardWidget::DrawVortex(Kivo::Graphics& g) {
    vortex.Draw(g);
}

void BoardWidget::DrawFieldParticles(Kivo::Graphics& g) {
    DrawGridSparks(g, app, board.Field().particles);
}

void BoardWidget::DrawDissolvingLinks(Kivo::Graphics& g) {
    DrawMoleculeStrands(g, app, flicker, board.Field());
}

void BoardWidget::Trail(const Atom& atom) {
    effects.push_back(SpriteParticle::Trail(app, atom));
}

void BoardWidget::Starburst(FieldPoint centre) {
    effects.push_back(SpriteParticle::Starburst(app, centre));
}

void BoardWidget::Spore(const Atom& atom) {
    effects.push_back(SpriteParticle::Spore(app, atom));
}

void BoardWidget::MagnetTrail(const Atom& atom, int dx, int dy) {
    SpriteParticle::AddMagnetTrail(app, effects, atom, dx, dy);
}

void BoardWidget::BiohazardBurst(const Atom& atom) {
    AddBiohazardBurst(app, effects, atom);
}

void BoardWidget::BombBlast(const Atom& atom) {
    AddBombBlast(app, effects, atom);
}

void BoardWidget::FloatingScore(FieldPoint at, int points, AtomColor color) {
    effects.push_back(std::make_unique<FloatingText>(app, at, points, color));
}

void BoardWidget::Spreading(const Atom& from, const Atom& to) {
    effects.push_back(std::make_unique<ElectricArc>(app, effects, from, to));
}

void BoardWidget::SparkleLinks(const PlayField& /*field*/) {
    AtomLink::Sparkle(app, effects, board);
}

void BoardWidget::TakeIntoVortex(Atom* atom) {
    vortex.TakeAtom(atom);
}
