#pragma once
// The code editor's own resources: the text view's accelerator table and the cursor shown over
// its margin. Registered once per process by the system's start-up.
void RegisterCodeEditResources();
