/*
 * Fills and queries the tables of layers, text styles, dimension styles and blocks, and draws a
 * block's entities. Lookups of layers and styles create a missing name, while a block is built
 * first and handed over through AddBlock. The current layer and styles are plain pointers to
 * objects the tables own. A new dimension style points at an arrow block, so GetQuoteStyle builds
 * the arrow blocks on demand.
 */
#include "graphics/DrawData.h"

#include "graphics/DoubleDC.h"

TBlock::TBlock(const std::string& name, const T3DPoint& basePoint) : m_name(name), m_basePoint(basePoint) {}

TBlock::~TBlock() = default;

// The entity must not be null; its colour is set first because the move empties the pointer.
void TBlock::AddEntity(std::unique_ptr<TEntity> entity, std::uint32_t colour)
{
  entity->SetColor(colour);
  m_entities.push_back(std::move(entity));
}

void TBlock::Draw(TDoubleDC* dc, int flags)
{
  for (const auto& entity : m_entities) {
    if (entity->GetColor(dc) == CLR_BYBLOCK)
      dc->SetColor(1, m_colour);
    entity->Draw(dc, flags);
  }
}

TDrawData::TDrawData() = default;

TDrawData::~TDrawData() = default;

COLORREF TDrawData::ResolveColor(std::uint32_t colour) const
{
  switch (colour) {
  case CLR_FOREGROUND:
    return m_ambient.GetForegroundColor();
  case CLR_BACKGROUND:
    return m_ambient.GetBackgroundColor();
  case CLR_BYLAYER:
    return m_currentLayer ? m_currentLayer->m_colour & 0xFFFFFF : m_ambient.GetForegroundColor();
  default:
    return colour & 0xFFFFFF;
  }
}

void TDrawData::SetCurrentLayer(const std::string& name, std::uint32_t colour, int lineType)
{
  if (name.empty()) {
    m_currentLayer = nullptr;
    return;
  }
  m_currentLayer = FindOrAddLayer(name);
  // ResolveColor only masks a layer's colour, so these two markers are stored as the colours they
  // give now. A later change of the ambience does not reach the layer.
  if (colour == CLR_FOREGROUND || colour == CLR_BACKGROUND)
    colour = ResolveColor(colour);
  m_currentLayer->m_colour = colour;
  m_currentLayer->m_lineType = lineType;
}

TLayer* TDrawData::FindOrAddLayer(const std::string& name)
{
  return m_layers.FindOrAdd(name);
}

TQuoteStyle* TDrawData::GetQuoteStyle(const std::string& name)
{
  if (TQuoteStyle* found = m_quoteStyles.Find(name))
    return found;
  TQuoteStyle* style = m_quoteStyles.FindOrAdd(name);
  // A style made by name (one an outside drawing names) draws the default
  // ticks; without arrow blocks a dimension has no ends.
  if (!FindBlock("_OBLIQUE"))
    CreateArrowBlocks();
  style->m_arrow1 = style->m_arrow2 = FindBlock("_OBLIQUE");
  return style;
}

void TDrawData::SetCurrentQuoteStyle(const std::string& name)
{
  m_currentQuoteStyle = name.empty() ? nullptr : GetQuoteStyle(name);
}

TTextStyle* TDrawData::FindOrAddTextStyle(const std::string& name)
{
  return m_textStyles.FindOrAdd(name);
}

void TDrawData::SetCurrentTextStyle(const std::string& name)
{
  m_currentTextStyle = name.empty() ? nullptr : FindOrAddTextStyle(name);
}

int TDrawData::AddBlock(std::unique_ptr<TBlock>& block)
{
  // Append would overwrite the name's entry, so a taken name is refused before anything is moved.
  if (!block || block->m_name.empty() || m_blocks.Find(block->m_name))
    return 1;
  m_blocks.Append(std::move(block));
  return 0;
}

void TDrawData::CreateDefaults()
{
  FindOrAddTextStyle("STANDARD")->m_fontName = "ROMANS";
  FindOrAddTextStyle("ROMANS")->m_fontName = "ROMANS";
  CreateArrowBlocks();
  SetCurrentQuoteStyle("STANDARD");
  // Find adds nothing, so the text style has to be made earlier in this method.
  m_currentQuoteStyle->m_textStyle = m_textStyles.Find("STANDARD");
  m_currentQuoteStyle->m_arrow1 = m_currentQuoteStyle->m_arrow2 = FindBlock("_OBLIQUE");
  for (const char* name : {"*MODEL_SPACE", "*PAPER_SPACE"}) {
    auto block = std::make_unique<TBlock>(name, T3DPoint());
    AddBlock(block);
  }
}

void TDrawData::CreateArrowBlocks()
{
  // The tip is at the origin and the base at x = -1, 1/3 wide. The first point is repeated, so the
  // polyline needs no extra closing segment.
  auto solid = std::make_unique<TBlock>("_SOLID", T3DPoint());
  solid->AddEntity(std::make_unique<TBlockPolyline>(
                       std::vector<T2DPoint>{{0, 0}, {-1, 1.0 / 6}, {-1, -1.0 / 6}, {0, 0}}, true),
                   CLR_BYBLOCK);
  AddBlock(solid);
  auto oblique = std::make_unique<TBlock>("_OBLIQUE", T3DPoint());
  oblique->AddEntity(std::make_unique<TBlockPolyline>(std::vector<T2DPoint>{{-0.5, -0.5}, {0.5, 0.5}}, false),
                     CLR_BYBLOCK);
  AddBlock(oblique);
}
