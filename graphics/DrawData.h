// The drawing database of a view: named layers, text styles, blocks and
// dimension styles (each table in creation order and by name), the scene
// ambience and the current layer and styles. It also turns the colour
// markers into colours.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DoubleDCInterface.h"
#include "foundation/GeometryTypes.h"
#include "graphics/Ambient.h"

class TDoubleDC;

enum : std::uint32_t {
  CLR_FOREGROUND = 0xFF000000,
  CLR_BACKGROUND = 0xFF000001,
  CLR_BYLAYER = 0xFF000002,
  CLR_BYPART = 0xFF000003,
  CLR_BYBLOCK = 0xFF000004,
};

class TLayer : public CObject {
public:
  std::string m_name;
  int m_index = -1;
  std::uint32_t m_colour = CLR_FOREGROUND;
  int m_lineType = 0;
};

class TTextStyle : public CObject {
public:
  std::string m_name;
  std::string m_fontName;
  int m_fontKind = 2; // vector font
  int m_index = -1;
};

class TBlock : public CObject {
public:
  TBlock(const std::string& name, const T3DPoint& basePoint);
  ~TBlock() override;

  // Sets the entity's colour and appends it; the block owns it.
  void AddEntity(std::unique_ptr<TEntity> entity, std::uint32_t colour);
  // Entities coloured by block take the block's colour (the pen colour in
  // force when the block is drawn).
  void Draw(TDoubleDC* dc, int flags);

  const std::string& GetName() const { return m_name; }
  int GetIndex() const { return m_index; }
  const T3DPoint& GetBasePoint() const { return m_basePoint; }
  std::uint32_t GetColor() const { return m_colour; }
  void SetColor(std::uint32_t colour) { m_colour = colour; }
  const std::vector<std::unique_ptr<TEntity>>& GetEntities() const { return m_entities; }

private:
  friend class TDrawData;
  template <class T> friend struct TNameTable;
  std::string m_name;
  int m_index = -1;
  std::vector<std::unique_ptr<TEntity>> m_entities;
  T3DPoint m_basePoint;
  std::uint32_t m_colour = CLR_BYBLOCK;
};

// Number format of dimension texts: flags (low two bits 1 fixed, 2
// exponent, 0 automatic), decimals, width (0 meaning 5), exponent digits
// and the threshold below which a value shows as zero.
struct TQuoteNumberFormat {
  int flags = 0;
  std::uint8_t decimals = 2;
  std::uint8_t width = 0;
  std::uint8_t exponentDigits = 2;
  double zeroThreshold = 0.0;
};

class TQuoteStyle : public CObject {
public:
  // The text of a measure: kinds 1 and 2 (linear, aligned) the value times
  // the linear factor in the style's number format; others empty.
  virtual std::string FormatMeasure(int kind, double value) const;

  std::string m_name;
  int m_index = -1;
  int m_flags = 0x1217B;
  std::uint32_t m_dimLineColour = CLR_BYBLOCK;
  double m_dimLineExtension = 1.0;
  std::uint32_t m_extLineColour = CLR_BYBLOCK;
  double m_extensionBeyond = 1.25;
  double m_extensionOffset = 0.625;
  TBlock* m_arrow1 = nullptr;
  TBlock* m_arrow2 = nullptr;
  double m_arrowSize = 2.5;
  std::uint32_t m_textColour = CLR_BYBLOCK;
  void SetColors(std::uint32_t dimLine, std::uint32_t extLine, std::uint32_t text)
  {
    m_dimLineColour = dimLine;
    m_extLineColour = extLine;
    m_textColour = text;
  }
  double m_textHeight = 2.5;
  double m_textGap = 0.625;
  TTextStyle* m_textStyle = nullptr;
  double m_overallScale = 1.0;
  TQuoteNumberFormat m_format;
  double m_linearFactor = 1.0;
};

// Objects in creation order (an object's index is its position) and by name.
template <class T> struct TNameTable {
  std::vector<std::unique_ptr<T>> items;
  std::map<std::string, T*> byName;

  T* Find(const std::string& name) const
  {
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
  }
  T* Append(std::unique_ptr<T> object)
  {
    T* p = object.get();
    p->m_index = int(items.size());
    byName[p->m_name] = p;
    items.push_back(std::move(object));
    return p;
  }
  T* FindOrAdd(const std::string& name)
  {
    if (T* found = Find(name))
      return found;
    auto object = std::make_unique<T>();
    object->m_name = name;
    return Append(std::move(object));
  }
};

class TDrawData {
public:
  TDrawData();
  virtual ~TDrawData();
  TDrawData(const TDrawData&) = delete;
  TDrawData& operator=(const TDrawData&) = delete;

  // Markers to colours: foreground and background from the ambience, by
  // layer from the current layer (the foreground without one); anything
  // else its low 24 bits.
  COLORREF ResolveColor(std::uint32_t colour) const;

  // An empty name leaves no current layer.
  void SetCurrentLayer(const std::string& name, std::uint32_t colour, int lineType);
  TLayer* FindOrAddLayer(const std::string& name);
  TLayer* GetCurrentLayer() const { return m_currentLayer; }

  TQuoteStyle* GetQuoteStyle(const std::string& name);
  void SetCurrentQuoteStyle(const std::string& name);
  TQuoteStyle* GetCurrentQuoteStyle() const { return m_currentQuoteStyle; }

  TTextStyle* FindOrAddTextStyle(const std::string& name);
  void SetCurrentTextStyle(const std::string& name);
  TTextStyle* GetCurrentTextStyle() const { return m_currentTextStyle; }

  TBlock* FindBlock(const std::string& name) const { return m_blocks.Find(name); }
  // 0 when added (the database then owns the block); 1 for a block without
  // a name or with a name that is taken, which stays the caller's.
  int AddBlock(std::unique_ptr<TBlock>& block);

  void CreateDefaults();
  void CreateArrowBlocks();

  TAmbient& GetAmbient() { return m_ambient; }
  const TAmbient& GetAmbient() const { return m_ambient; }
  const TNameTable<TQuoteStyle>& QuoteStyles() const { return m_quoteStyles; }
  const TNameTable<TLayer>& Layers() const { return m_layers; }
  const TNameTable<TTextStyle>& TextStyles() const { return m_textStyles; }
  const TNameTable<TBlock>& Blocks() const { return m_blocks; }

  // Entities are highlighted and selected in the program-wide colours when
  // set, else in this drawing's own.
  bool m_useProgramColours = true;
  SSelectionStyle m_selectionStyle;

private:
  TNameTable<TQuoteStyle> m_quoteStyles;
  TNameTable<TLayer> m_layers;
  TNameTable<TTextStyle> m_textStyles;
  TNameTable<TBlock> m_blocks;
  TAmbient m_ambient;
  TLayer* m_currentLayer = nullptr;
  TQuoteStyle* m_currentQuoteStyle = nullptr;
  TTextStyle* m_currentTextStyle = nullptr;
};
