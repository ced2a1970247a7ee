#pragma once
// GL helpers shared by the window's passes: shader programs in GLSL ES 3.00 and the one include
// of the GL headers.
#include <GLES3/gl3.h>

#include <string>

namespace gb {

// Compiles and links a program; 0 with `error` set (the compiler's log) when it fails.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace gb
