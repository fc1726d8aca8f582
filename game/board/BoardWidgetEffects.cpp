#include "game/board/BoardWidget.h"

// The visible side of the rules' events: effects and the vortex.

void BoardWidget::UpdateVortex(bool /*iceActive*/) {}

void BoardWidget::DrawVortex(Kivo::Graphics& /*g*/) {}

void BoardWidget::DrawFieldParticles(Kivo::Graphics& /*g*/) {}

void BoardWidget::Trail(const Atom& /*atom*/) {}

void BoardWidget::Starburst(FieldPoint /*centre*/) {}

void BoardWidget::Spore(const Atom& /*atom*/) {}

void BoardWidget::MagnetTrail(const Atom& /*atom*/, int /*dx*/, int /*dy*/) {}

void BoardWidget::BiohazardBurst(const Atom& /*atom*/) {}

void BoardWidget::BombBlast(const Atom& /*atom*/) {}

void BoardWidget::FloatingScore(FieldPoint /*at*/, int /*points*/, AtomColor /*color*/) {}

void BoardWidget::Spreading(const Atom& /*from*/, const Atom& /*to*/) {}

void BoardWidget::TakeIntoVortex(Atom* atom) {
    BoardEffects::TakeIntoVortex(atom);
}
