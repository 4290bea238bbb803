// Feeds arbitrary bytes to the OBJ reader as the lines of a mesh file and
// checks what the built mesh promises its vertex buffer: three vertices per
// triangle, every triangle index inside the vertex list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/Mesh.h"
#include "render/ObjReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }

  const auto mesh = parseObj(lines, "fuzz.obj");
  if (mesh->vertices.size() != mesh->triangles.size() * 3) __builtin_trap();
  for (const Triangle& triangle : mesh->triangles) {
    for (int index : triangle.index) {
      if (index < 0 || static_cast<std::size_t>(index) >= mesh->vertices.size()) __builtin_trap();
    }
  }
  // A second build of the same faces must give the same mesh size.
  const std::size_t count = mesh->vertices.size();
  mesh->build();
  if (mesh->vertices.size() != count) __builtin_trap();
  return 0;
}
