"""Screenshots of the whole virtual screen."""
import os

from PIL import ImageGrab


def save(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"])
    image.save(path)
    return path
