/*
 * Manages the element tree. Each node owns its children through raw pointers in children_, knows
 * its parent and document, and reports edits to that document through NotifyChange, which the
 * node's NotifyEnabled flag can silence. Nodes enter through AddItem and SetParent and leave
 * through Delete, Remove and the destructor, which frees whole subtrees without recursion. Assign
 * deep-copies a node, and LocateItem walks or builds a dotted path of names with optional
 * attribute filters, matched by FindChild without regard to ASCII case.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "plugins/moviqa/xml/VellXML.h"
#include "platform/text.h"

namespace hx {

namespace {

[[noreturn]] void ListIndexError(int index) {
    throw EXMLListError(u"List index out of bounds (" + Ascii(std::to_string(index)) + u")");
}

}  // namespace

TXMLItem::~TXMLItem() {
    if (children_.empty()) return;
    // The subtree is taken apart without recursion, so that no depth of nesting can exhaust the
    // stack, but in the order recursion would take: each node's children in document order
    // before the node itself. That frees memory in about the order the parse took it, which is
    // several times faster than other orders.
    std::vector<std::pair<TXMLItem*, std::size_t>> path{{this, 0}};
    while (!path.empty()) {
        // path holds each open node with the index of its next unvisited child. For a root with
        // children A (holding B) and C, the deletions run B, A, C.
        const auto [node, next] = path.back();
        if (next < node->children_.size()) {
            ++path.back().second;
            path.emplace_back(node->children_[next], 0);
            continue;
        }
        path.pop_back();
        // The node being destroyed is freed by its own owner, not here.
        if (node == this) break;
        // Its children are already gone; emptying the list makes its own destructor return at once
        // instead of freeing them again.
        node->children_.clear();
        delete node;
    }
}

void TXMLItem::SetName(std::u16string name) {
    name_ = std::move(name);
    NotifyChange();
}

void TXMLItem::SetText(std::u16string text) {
    text_ = std::move(text);
    NotifyChange();
}

void TXMLItem::SetParams(const TParamList& params) {
    params_ = params;
    NotifyChange();
}

void TXMLItem::SetParent(TXMLItem* parent) {
    if (parent == parent_) return;
    // Walks up from the new parent; finding this node there means the move would make a cycle.
    for (const TXMLItem* p = parent; p; p = p->parent_)
        if (p == this) throw EXMLTreeError(u"A node cannot become a child of itself or of its descendant");
    // The document owns its root; another node taking it would destroy it a second time.
    if (document_ && &document_->Root() == this) throw EXMLTreeError(u"The root of a document cannot move");
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    // The whole subtree takes the new parent's document, or none when detached.
    SetDocument(parent ? parent->document_ : nullptr);
}

int TXMLItem::Index() const { return parent_ ? parent_->IndexOf(*this) : -1; }

void TXMLItem::SetDocument(TVellXML* document) {
    std::vector<TXMLItem*> pending{this};
    while (!pending.empty()) {
        TXMLItem* node = pending.back();
        pending.pop_back();
        node->document_ = document;
        pending.insert(pending.end(), node->children_.begin(), node->children_.end());
    }
}

TXMLItem& TXMLItem::Items(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return *children_[index];
}

TXMLItem& TXMLItem::AddItem(const std::u16string& name, const std::u16string& text) {
    // Held by unique_ptr until it is in the list, so a failed push_back frees it.
    auto child = std::make_unique<TXMLItem>();
    if (!name.empty()) child->name_ = name;
    if (!text.empty()) child->text_ = text;
    child->parent_ = this;
    child->document_ = document_;
    children_.push_back(child.get());
    NotifyChange();
    return *child.release();
}

void TXMLItem::Delete(int index) {
    // Notifies before the range check, so an out-of-range index still reports a change and is then
    // ignored.
    NotifyChange();
    if (index < 0 || index >= Count()) return;
    TXMLItem* child = children_[index];
    children_.erase(children_.begin() + index);
    delete child;
}

void TXMLItem::Remove() {
    if (!parent_) return;
    NotifyChange();
    // This call destroys this node; nothing may touch its members afterwards.
    parent_->Delete(Index());
}

void TXMLItem::ClearChildrens() {
    // Notifications are off for this node only, so deleting children one by one raises no event,
    // and deleting from the end avoids shifting the list. The flag is turned back on afterwards,
    // whatever it was before.
    NotifyEnabled = false;
    while (!children_.empty()) Delete(static_cast<int>(children_.size()) - 1);
    NotifyEnabled = true;
}

void TXMLItem::Clear() {
    ClearChildrens();
    // Together with ClearChildrens, Clear as a whole raises no event and does not set Changed.
    NotifyEnabled = false;
    params_.Clear();
    SetName({});
    SetText({});
    NotifyEnabled = true;
}

void TXMLItem::Move(TXMLItem& child, int newIndex) {
    const int from = IndexOf(child);
    if (from < 0) ListIndexError(from);
    if (newIndex < 0 || newIndex >= Count()) ListIndexError(newIndex);
    // newIndex counts positions after the removal: children [A, B, C] with Move(A, 2) give [B, C,
    // A].
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + newIndex, &child);
    // Sets Changed directly, without calling XMLItemChanged.
    if (document_) document_->Changed = true;
}

int TXMLItem::IndexOf(const TXMLItem& child) const {
    auto it = std::find(children_.begin(), children_.end(), &child);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

int TXMLItem::IndexOfName(std::u16string_view name, int startIndex) const {
    // Only a negative start throws; a start at or past the end just finds nothing.
    if (startIndex < 0) ListIndexError(startIndex);
    for (int i = startIndex; i < Count(); ++i)
        if (SameText(children_[i]->name_, name)) return i;
    return -1;
}

void TXMLItem::Assign(const TXMLItem& source, bool childrenOnly) {
    // When the source shares a line of descent with this node, copying would read what it is
    // rebuilding; copy from a snapshot then.
    bool related = &source == this;
    for (const TXMLItem* p = parent_; p && !related; p = p->parent_) related = p == &source;
    for (const TXMLItem* p = source.parent_; p && !related; p = p->parent_) related = p == this;
    // Copying a descendant would delete it in ClearChildrens, and copying an ancestor would walk
    // the copies as they are added.
    if (related) {
        TXMLItem snapshot;
        snapshot.AssignFrom(source, false);
        AssignFrom(snapshot, childrenOnly);
    } else {
        AssignFrom(source, childrenOnly);
    }
}

void TXMLItem::AssignFrom(const TXMLItem& source, bool childrenOnly) {
    auto copyOwn = [](TXMLItem& to, const TXMLItem& from) {
        to.isCData_ = from.isCData_;
        // Text and name go through the setters, so each copied node notifies.
        to.SetText(from.text_);
        to.params_ = from.params_;
        to.SetName(from.name_);
    };
    if (!childrenOnly) copyOwn(*this, source);
    ClearChildrens();
    struct Frame {
        const TXMLItem* from;
        TXMLItem* to;
        std::size_t next;
    };
    // Each frame pairs a source node with its copy and the index of the next child to copy, giving
    // a depth-first copy without recursion.
    std::vector<Frame> stack{{&source, this, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.from->children_.size()) {
            stack.pop_back();
            continue;
        }
        const TXMLItem* from = top.from->children_[top.next++];
        TXMLItem& to = top.to->AddNewItem();
        copyOwn(to, *from);
        // top is not used after this push_back, which may move the frames.
        stack.push_back({from, &to, 0});
    }
}

std::u16string TXMLItem::ParamAsVariant(std::u16string_view name) const { return params_.Values(name); }

const std::u16string& TXMLItem::DefaultAttributeName() const {
    static const std::u16string name = u"name";
    return document_ ? document_->DefaultAttribute : name;
}

std::u16string TXMLItem::GetParamValue(std::u16string_view name) const {
    return ParamAsVariant(name.empty() ? std::u16string_view(DefaultAttributeName()) : name);
}

void TXMLItem::NotifyChange() {
    if (!NotifyEnabled || !document_) return;
    if (document_->XMLItemChanged) document_->XMLItemChanged(*document_, *this);
    document_->Changed = true;
}

TXMLItem* TXMLItem::FindChild(std::u16string_view name, std::u16string_view attrName,
                              std::u16string_view attrValue) const {
    // Lowered once here, while each child's name and value are lowered inside the loop. An empty
    // attrValue matches by name alone.
    const std::u16string lowerName = AsciiLowerCase(name);
    const std::u16string lowerValue = AsciiLowerCase(attrValue);
    for (TXMLItem* child : children_) {
        if (AsciiLowerCase(child->name_) != lowerName) continue;
        if (attrValue.empty() || AsciiLowerCase(child->ParamAsVariant(attrName)) == lowerValue) return child;
    }
    return nullptr;
}

TXMLItem* TXMLItem::LocateItem(std::u16string path, bool create) {
    // Set outside the loop, so an attribute named in one segment stays in force for later segments
    // that give only a value.
    std::u16string attribute = DefaultAttributeName();
    TXMLItem* current = this;
    std::u16string segment = FetchPartOutsideBrackets(path, u".");
    while (!segment.empty() || !path.empty()) {
        std::u16string name = segment;
        std::u16string filter;
        // A segment may be name[value] or name[attr=value], and the text from the last "]" on is
        // dropped. For example, "a.b[id=3]" finds child a, then its child b whose id is 3.
        if (const std::size_t open = segment.find(u'['); open != std::u16string::npos) {
            name = segment.substr(0, open);
            filter = segment.substr(open + 1);
            if (const std::size_t close = filter.rfind(u']'); close != std::u16string::npos) filter.resize(close);
            if (filter.find(u'=') != std::u16string::npos) attribute = FetchPartOutsideBrackets(filter, u"=");
        }
        TXMLItem* match = current->FindChild(name, attribute, filter);
        if (!match && !create) return nullptr;
        if (!match) {
            match = &current->AddNewItem();
            match->SetName(name);
            if (!filter.empty()) {
                match->params_.SetValue(attribute, filter);
                // Writing params_ directly does not notify, so this call does.
                match->NotifyChange();
            }
        }
        current = match;
        segment = FetchPartOutsideBrackets(path, u".");
    }
    // An empty path locates nothing rather than this node.
    return current == this ? nullptr : current;
}

std::u16string TXMLItem::GetItemText(const std::u16string& path, const std::u16string& defaultText) {
    const TXMLItem* item = FindItem(path);
    return item ? item->text_ : defaultText;
}

bool TXMLItem::UsesEncoding() const { return document_ && document_->UseEncode; }

}  // namespace hx
