#!/usr/bin/python3
"""Prints what a screen reader learns of the running program over AT-SPI:
every object of its windows with its role, name, value and states.

Run inside the program's D-Bus session, e.g. (see scripts/a11y-check.sh):
    /usr/bin/python3 scripts/a11y-tree.py [APPLICATION-NAME]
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
}


def describe(node, depth):
    role = node.get_role_name()
    name = node.get_name() or ""
    value = ""
    text = node.get_text_iface() if hasattr(node, "get_text_iface") else None
    if text is not None:
        value = Atspi.Text.get_text(text, 0, min(Atspi.Text.get_character_count(text), 60))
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
    if labels:
        line += f" (labelled by {', '.join(repr(label) for label in labels)})"
    if flags:
        line += " [" + ", ".join(flags) + "]"
    print(line)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            describe(child, depth + 1)


def main():
    warnings.simplefilter("ignore", DeprecationWarning)
    wanted = sys.argv[1] if len(sys.argv) > 1 else "Tessivo"
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and wanted.lower() in (app.get_name() or "").lower():
            describe(app, 0)
            return 0
    print(f"no application named {wanted!r} on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
