// The stand-in spirometry program put where the spirometry link starts the real one.
#pragma once

// Makes "C:\Kelm\Brevan" (the link's program, without the ".exe" the host does not use) a link
// to 'program', the stand-in's executable.
void InstallFakeBrevan(const char* program);
