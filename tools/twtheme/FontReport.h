#pragma once
// Prints the face a text role asks for, its style and the face fontconfig chose for it.
int PrintRoleFont(int role);
