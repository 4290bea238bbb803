#pragma once
// Reader of Wavefront OBJ meshes: "v", "vn", "vt" and "f" lines; everything
// else (comments, groups, objects, material libraries) is passed over.
//
// Numbers are read as a stream reads them: leading white space skipped,
// trailing characters ignored, and a value that cannot be read is 0.
// Negative (relative) indices count back from the last entry read before
// the face, as in OBJ; one that reaches before the first entry names nothing.
//
// parseObj makes no GL call; readObj also uploads the mesh's vertex buffer.

#include <memory>
#include <string>
#include <vector>

class Mesh;

struct FaceVertex {
  int position = 0;
  int texcoord = 0;
  int normal = 0;
};

// One face-vertex token: "7" gives (7, 0, 0), "7//3" gives (7, 0, 3) and
// "7/2" gives (7, 2, 2): without a second "/", the rest is both the texture
// and the normal index. Empty or unreadable parts give 0.
FaceVertex parseFaceVertex(const std::string& token);

// Builds a mesh named `name` from the lines of an OBJ file, logging
// "Parsing mesh <name>" and the counts. No vertex buffer is made.
std::unique_ptr<Mesh> parseObj(const std::vector<std::string>& lines, const std::string& name);

// Reads an OBJ file, builds the mesh and creates its vertex buffer. Null when
// the file cannot be read (the file reader logs why).
std::unique_ptr<Mesh> readObj(const std::string& path);
