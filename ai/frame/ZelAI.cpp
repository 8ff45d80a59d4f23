// The main AI object; filled in by the AI library frame.
