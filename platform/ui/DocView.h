// Documents and their views. A document template pairs a document class
// with a view class and the frame a view opens in; documents it makes are
// its own and go when their last view closes. Views are child windows of
// their frame, the first of them with the pane id.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/window.h>

#include "platform/core/RuntimeClass.h"
#include "platform/ui/Messages.h"

class CView;
class CDocTemplate;
class wxFrame;

namespace Platform {
// Window id of a frame's first pane (its view).
enum : int { AFX_IDW_PANE_FIRST = 0xE900 };
} // namespace Platform

class CDocument : public CObject {
  DECLARE_DYNAMIC(CDocument)
public:
  CDocument() = default;
  ~CDocument() override;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  const std::vector<CView*>& GetViews() const { return m_views; }
  // Tells every view but the sender that the document changed.
  void UpdateAllViews(CView* sender, Platform::LPARAM hint = 0, CObject* hintObject = nullptr);
  CDocTemplate* GetDocTemplate() const { return m_template; }

private:
  friend class CView;
  friend class CDocTemplate;
  void AddView(CView* view);
  void RemoveView(CView* view);

  std::vector<CView*> m_views;
  CDocTemplate* m_template = nullptr;
};

class CView : public wxWindow, public CObject {
  DECLARE_DYNAMIC(CView)
public:
  CView() = default;
  ~CView() override;

  CDocument* GetDocument() const { return m_document; }
  // Once, when the view's frame is first shown: the base updates the view.
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  // The document changed; the base redraws the view.
  virtual void OnUpdate(CView* sender, Platform::LPARAM hint, CObject* hintObject);

private:
  friend class CDocument;
  friend class CDocTemplate;
  CDocument* m_document = nullptr;
};

class CDocTemplate {
public:
  using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
  // Makes the view (not yet created) of a frame.
  using ViewFactory = std::function<CView*()>;

  CDocTemplate(const CRuntimeClass* viewClass, DocumentFactory makeDocument, ViewFactory makeView);
  ~CDocTemplate();
  CDocTemplate(const CDocTemplate&) = delete;
  CDocTemplate& operator=(const CDocTemplate&) = delete;

  const CRuntimeClass* GetViewClass() const { return m_viewClass; }
  // A new document of this template (owned by it), or null.
  CDocument* CreateNewDocument();
  // A new frame with a view of `document` as its first pane, not shown
  // yet; null when it cannot be made.
  wxFrame* CreateNewFrame(CDocument* document, wxWindow* owner);
  // Runs the initial update of the frame's views and shows the frame.
  void InitialUpdateFrame(wxFrame* frame, CDocument* document, bool makeVisible = true);
  size_t GetDocumentCount() const { return m_documents.size(); }

private:
  friend class CView;
  void ViewClosed(CDocument* document);

  const CRuntimeClass* m_viewClass;
  DocumentFactory m_makeDocument;
  ViewFactory m_makeView;
  std::vector<std::unique_ptr<CDocument>> m_documents;
};

// The program's document templates, in the order they were added.
void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates();
// Closes every document and drops the templates (program exit).
void FreeDocTemplates();
