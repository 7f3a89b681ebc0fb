"""End-to-end harness: programs under Xvfb, driven through the accessibility tree."""
