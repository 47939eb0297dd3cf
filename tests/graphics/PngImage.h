// RGB images as PNG files (libpng), rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);
