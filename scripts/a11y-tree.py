#!/usr/bin/python3
"""Prints what a screen reader learns of the running program over AT-SPI.

Run inside the program's D-Bus session (see scripts/a11y-check.sh):
    /usr/bin/python3 scripts/a11y-tree.py [tree] [APPLICATION-NAME]
        every object of the program's windows with its role, name, value,
        key binding and states; a list shows its first entries
    /usr/bin/python3 scripts/a11y-tree.py focus [NAME [APPLICATION-NAME]]
        the object that has the focus (or the text object of that name),
        where it stands among its siblings ("2 of 3") and, for text, the
        line at the caret
    /usr/bin/python3 scripts/a11y-tree.py grab NAME [APPLICATION-NAME]
        gives the focus to the object of that name, as a reader's
        "go to" does
    /usr/bin/python3 scripts/a11y-tree.py listen SECONDS
        for that long, what a reader is told without the focus moving: each
        notification shown, and each text put into an object (or taken
        out), with the object's role and name
"""
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WANTED_STATES = {
    Atspi.StateType.FOCUSABLE: "focusable",
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.CHECKED: "checked",
    Atspi.StateType.EDITABLE: "editable",
    Atspi.StateType.READ_ONLY: "read-only",
    Atspi.StateType.EXPANDED: "expanded",
    Atspi.StateType.SELECTED: "selected",
}
LISTED_ENTRIES = 8


def text_of(node, limit=60):
    text = node.get_text_iface() if hasattr(node, "get_text_iface") else None
    if text is None:
        return ""
    count = Atspi.Text.get_character_count(text)
    return Atspi.Text.get_text(text, 0, min(count, limit))


def key_binding(node):
    action = node.get_action_iface() if hasattr(node, "get_action_iface") else None
    if action is None:
        return ""
    for i in range(Atspi.Action.get_n_actions(action)):
        binding = Atspi.Action.get_key_binding(action, i)
        if binding:
            return binding
    return ""


def describe(node, depth):
    role = node.get_role_name()
    name = node.get_name() or ""
    value = text_of(node)
    states = node.get_state_set()
    flags = [label for state, label in WANTED_STATES.items() if states.contains(state)]
    labels = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                labels.append(relation.get_target(i).get_name())
    line = "  " * depth + f"{role}: {name!r}"
    if value:
        line += f" = {value!r}"
    binding = key_binding(node)
    if binding:
        line += f" <{binding}>"
    if labels:
        line += f" (labelled by {', '.join(repr(label) for label in labels)})"
    if flags:
        line += " [" + ", ".join(flags) + "]"
    print(line)
    count = node.get_child_count()
    shown = count
    if role == "list" and count > LISTED_ENTRIES:
        shown = LISTED_ENTRIES
    for i in range(shown):
        child = node.get_child_at_index(i)
        if child is not None:
            describe(child, depth + 1)
    if shown < count:
        print("  " * (depth + 1) + f"... {count - shown} more entries ({count} in all)")


def application(wanted):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and wanted.lower() in (app.get_name() or "").lower():
            return app
    print(f"no application named {wanted!r} on the accessibility bus", file=sys.stderr)
    return None


def find(node, test, depth=0):
    if test(node):
        return node
    if depth > 12:
        return None
    count = node.get_child_count()
    # A long list is not searched entry by entry; its focused entry is
    # found through the list's own selection.
    if node.get_role_name() == "list" and count > 200:
        selection = node.get_selection_iface() if hasattr(node, "get_selection_iface") else None
        if selection is not None and Atspi.Selection.get_n_selected_children(selection) > 0:
            child = Atspi.Selection.get_selected_child(selection, 0)
            return child if child is not None and test(child) else None
        return None
    for i in range(count):
        child = node.get_child_at_index(i)
        if child is not None:
            found = find(child, test, depth + 1)
            if found is not None:
                return found
    return None


def show_focus(app, name=None):
    # An entry of a closed drop-down may keep its focused state; a name
    # picks the object to look at.
    if name is not None:
        focused = find(app, lambda n: n.get_name() == name and n.get_text_iface() is not None)
    else:
        # Looked for in the active window first: another window may keep a
        # stale focused state.
        windows = [app.get_child_at_index(i) for i in range(app.get_child_count())]
        active = [w for w in windows if w is not None and w.get_state_set().contains(Atspi.StateType.ACTIVE)]
        focused = None
        for top in active + [app]:
            focused = find(top, lambda n: n.get_state_set().contains(Atspi.StateType.FOCUSED))
            if focused is not None:
                break
    if focused is None:
        print("focus: none")
        return 1
    parent = focused.get_parent()
    has = "focus" if focused.get_state_set().contains(Atspi.StateType.FOCUSED) else "no focus"
    line = f"{has}: {focused.get_role_name()} {focused.get_name()!r}"
    if parent is not None:
        line += (f", {focused.get_index_in_parent() + 1} of {parent.get_child_count()}"
                 f" in {parent.get_role_name()} {parent.get_name()!r}")
    print(line)
    text = focused.get_text_iface() if hasattr(focused, "get_text_iface") else None
    if text is not None:
        caret = Atspi.Text.get_caret_offset(text)
        # Qt answers the older by-boundary call, as Orca uses it.
        try:
            at = Atspi.Text.get_text_at_offset(text, caret, Atspi.TextBoundaryType.LINE_START)
        except gi.repository.GLib.GError:
            at = Atspi.Text.get_string_at_offset(text, caret, Atspi.TextGranularity.LINE)
        print(f"  caret at {caret}, line {at.content!r}")
        count = Atspi.Text.get_character_count(text)
        if count > 0:
            run = Atspi.Text.get_attribute_run(text, count - 1, False)
            tail = Atspi.Text.get_text(text, max(0, count - 12), count)
            print(f"  {count} characters, ending {tail!r}; attribute run at the last one:"
                  f" {run.start_offset}..{run.end_offset}")
    return 0


def grab(app, name):
    node = find(app, lambda n: n.get_name() == name and n.get_state_set().contains(Atspi.StateType.FOCUSABLE))
    if node is None:
        print(f"no focusable object named {name!r}", file=sys.stderr)
        return 1
    component = node.get_component_iface()
    return 0 if component is not None and Atspi.Component.grab_focus(component) else 1


def listen(seconds):
    from gi.repository import GLib

    def told(event):
        try:
            source = event.source
            role = source.get_role_name()
            if event.type.startswith("object:state-changed:showing"):
                if event.detail1 == 1 and source.get_role() == Atspi.Role.NOTIFICATION:
                    print(f"notification shown: {source.get_name()!r}", flush=True)
            elif event.type.startswith("object:text-changed:"):
                kind = event.type.split(":")[2]
                text = event.any_data if isinstance(event.any_data, str) else ""
                print(f"text {kind} in {role} {source.get_name()!r}: {text!r}", flush=True)
        except GLib.GError:
            pass

    listener = Atspi.EventListener.new(told)
    listener.register("object:state-changed:showing")
    listener.register("object:text-changed")
    loop = GLib.MainLoop()
    GLib.timeout_add(int(float(seconds) * 1000), loop.quit)
    loop.run()
    return 0


def main():
    warnings.simplefilter("ignore", DeprecationWarning)
    args = sys.argv[1:]
    if args and args[0] == "listen":
        return listen(args[1] if len(args) > 1 else "3")
    command = args.pop(0) if args and args[0] in ("tree", "focus", "grab") else "tree"
    target = args.pop(0) if command in ("grab", "focus") and args and args[0] != "Tessivo" else None
    app = application(args[0] if args else "Tessivo")
    if app is None:
        return 1
    if command == "focus":
        return show_focus(app, target)
    if command == "grab":
        return grab(app, target)
    describe(app, 0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
