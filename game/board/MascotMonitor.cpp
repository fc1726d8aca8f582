#include "game/board/MascotMonitor.h"

MascotMonitor::MascotMonitor(MoltrixApp& app) : app(app) {}

void MascotMonitor::Say(MascotLine /*line*/) {}

void MascotMonitor::OnCombo(int /*combo*/) {}

void MascotMonitor::Update() {}

void MascotMonitor::Draw(Kivo::Graphics& /*g*/, Kivo::Point /*at*/) {}
