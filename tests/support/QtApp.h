// The one Qt application object that widget and font code needs, created on first use (offscreen).
#pragma once

void EnsureQtApplication();
