// The exported records' constructors and assignments, compiled into the
// library so that callers use the library's own; an assignment copies the
// whole record.
#include <cstddef>

#include "solver/core/TarqSolver.h"

static_assert(offsetof(SVertexCoord, x) == 0 && offsetof(SVertexCoord, y) == 8 &&
              offsetof(SVertexCoord, z) == 16 && offsetof(SVertexCoord, spacing) == 24);
static_assert(offsetof(SMeshCoord, x) == 0 && offsetof(SMeshCoord, z) == 16 &&
              offsetof(SMeshCoord, number) == 24);
static_assert(offsetof(SMeshConnection, nodes) == 0 && offsetof(SMeshConnection, marker) == 16);
static_assert(offsetof(SSteadyData, Area) == 0 && offsetof(SSteadyData, J) == 24 &&
              offsetof(SSteadyData, Angle) == 48 && offsetof(SSteadyData, Iwarp) == 80);

SVertexCoord::SVertexCoord() : x(0), y(0), z(0), spacing(0) {}

SVertexCoord::SVertexCoord(double x_, double y_, double z_, double spacing_)
    : x(x_), y(y_), z(z_), spacing(spacing_)
{
}

SVertexCoord& SVertexCoord::operator=(const SVertexCoord&) = default;

SMeshCoord::SMeshCoord() : x(0), y(0), z(0), number(-1) {}

SMeshCoord& SMeshCoord::operator=(const SMeshCoord&) = default;

SMeshConnection::SMeshConnection() : nodes{-1, -1, -1, -1}, marker(-1) {}

SMeshConnection& SMeshConnection::operator=(const SMeshConnection&) = default;

SSteadyData::SSteadyData()
    : Area(0), I11(0), I22(0), J(0), Xg(0), Yg(0), Angle(0), Xc(0), Yc(0), Const(0), Iwarp(0)
{
}

SSteadyData& SSteadyData::operator=(const SSteadyData&) = default;
